#pragma once

class QString;

// Gives the calling thread's operating-system thread a name that debuggers
// and tools show.
void nameCurrentThread(const QString &name);
