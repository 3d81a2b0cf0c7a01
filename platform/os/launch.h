// Opening a document or an address with the application the desktop
// associates with it.
#ifndef PLATFORM_OS_LAUNCH_H
#define PLATFORM_OS_LAUNCH_H

#include <string>

namespace os {

// path: an absolute file path; address: a URI such as "https://...".
// false with a reason in *error (the desktop's own words) when nothing
// could be started. Does not wait for the application.
bool launch_document(const std::string &path, std::string *error);
bool launch_address(const std::string &address, std::string *error);

} // namespace os

#endif
