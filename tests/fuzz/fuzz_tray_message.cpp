// The message a later start of the tray hands to the running copy through its
// local socket: any bytes give a product id or -1, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tray/logic/TrayLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  const int32_t id = ReadSecondStartMessage(message);
  if (id < -1) __builtin_trap();
  // What a start sends is one line, read back as the parameter it carried
  // without its line ends.
  const std::string sent = SecondStartMessage(message);
  if (sent.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (ReadSecondStartMessage(sent) != ParseProductParameter(sent)) __builtin_trap();
  return 0;
}
