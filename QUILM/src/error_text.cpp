#include "QUILM/src/error_text.hpp"

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"

namespace quillmere::app {

std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const MobileError& e) {
    return e.localizedDescription();
  } catch (const BridgeError& e) {
    return e.localizedDescription();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace quillmere::app
