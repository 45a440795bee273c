// Part of the program in a build with LeakSanitizer only, so that a run of
// that build on a desktop reports the program's own leaks and nothing else,
// with or without the suite's environment.

#include <lsansuppressions.h>

#include <QByteArray>

// The suppressions of the suite's leak checks (cmake/lsan.supp), built in,
// and not listed at exit.
extern "C" const char *__lsan_default_suppressions()
{
    return lsanSuppressions;
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

namespace {

// The widgets draw without GL, so the X platform is kept from loading the GL
// library: Mesa's keeps an allocation past the unloading of its driver at
// exit, which LeakSanitizer reports from an unknown module, where no
// suppression can name it. A setting of the user's own stands.
const bool noGlOnX = [] {
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
    return true;
}();

} // namespace
