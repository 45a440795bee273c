#include "defaultsource.h"

// No instrument yet: the default bridge stays silent.
std::unique_ptr<ByteSource> makeDefaultSource()
{
    return nullptr;
}
