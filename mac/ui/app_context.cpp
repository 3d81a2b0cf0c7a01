/*
 * Makes the single AppContext on the first Get() call.
 */
#include "mac/ui/app_context.h"

namespace macui {

AppContext &AppContext::Get() {
    static AppContext context;
    return context;
}

} // namespace macui
