// The files of the web page (page/), made part of the program when it is built.
#pragma once

#include <string_view>

namespace platform::web {

extern const std::string_view pageHtml;
extern const std::string_view pageScript;
extern const std::string_view pageStyle;

}  // namespace platform::web
