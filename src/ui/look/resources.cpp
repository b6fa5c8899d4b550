#include "ui/look/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initLookResources() {
    Q_INIT_RESOURCE(symbols);
    Q_INIT_RESOURCE(images);
}

namespace vellomar::look {

void ensureResources() {
    static const bool done = (initLookResources(), true);
    (void)done;
}

}  // namespace vellomar::look
