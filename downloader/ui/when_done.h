// What the machine does once the downloads have ended, as the user chose for this run.
#pragma once

#include <cstdint>

namespace qlm::ui {

enum class WhenDone : std::uint8_t { Nothing, Sleep, ShutDown };

}  // namespace qlm::ui
