#include "dmmdata.h"

// The meta-object of DmmData is compiled here; both the program and the meter
// plug-in link this unit.
