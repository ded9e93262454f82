// Built with the core library's settings by the CoreHasNoWidgets test, which expects it NOT to
// compile: the core library must not see the QtWidgets headers.
#include <QWidget>

int coreWidgetProbe() { return static_cast<int>(sizeof(QWidget)); }
