/*
 * Provides named memory blocks shared within this process, plus the application window's restore
 * and raise commands. Blocks with the same name share bytes through a locked registry; the window
 * functions work on the loop state.
 */
#include "platform/single_instance.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/loop_state.h"

namespace qlm::platform {
namespace {

// Named blocks of this process, alive while some SharedBlock has them open (like a mapping
// that disappears with its last handle).
struct BlockRegistry {
  std::mutex mutex;
  // Weak references, so the registry does not keep a block alive; the holders do.
  std::map<std::string, std::weak_ptr<std::vector<std::uint8_t>>> blocks;
};

BlockRegistry& Registry() {
  static BlockRegistry registry;
  return registry;
}

}  // namespace

struct SharedBlock::Impl {
  std::shared_ptr<std::vector<std::uint8_t>> memory;
};

SharedBlock::SharedBlock() : impl_(std::make_unique<Impl>()) {}
SharedBlock::~SharedBlock() = default;

SharedBlock::Result SharedBlock::OpenOrCreate(std::string_view name, std::size_t size) {
  auto& r = Registry();
  std::lock_guard lock(r.mutex);
  // An expired entry is reused, so a name whose last holder closed gets a fresh zeroed block.
  auto& slot = r.blocks[std::string(name)];
  if (auto existing = slot.lock()) {
    impl_->memory = existing;
    // The existing block keeps its own size; `size` matters only on creation.
    return Result::Opened;
  }
  impl_->memory = std::make_shared<std::vector<std::uint8_t>>(size, 0);
  slot = impl_->memory;
  return Result::Created;
}

void SharedBlock::Close() {
  impl_->memory.reset();
}

std::uint8_t* SharedBlock::Data() const {
  // Null before OpenOrCreate and after Close.
  return impl_->memory ? impl_->memory->data() : nullptr;
}

NamedMutex::NamedMutex(std::string_view) : created_(true) {}
NamedMutex::~NamedMutex() = default;
bool NamedMutex::Created() const {
  return created_;
}

WindowId ApplicationWindow() {
  return headless::Loop().applicationWindow;
}

void SetApplicationRestoreHandler(std::function<void()> handler) {
  headless::Loop().restoreHandler = std::move(handler);
}

void SendRestoreCommand(WindowId window) {
  auto* L = headless::LoopOrNull();
  // Runs the handler directly on the calling thread, not through the queue; other window ids are
  // ignored.
  if (L && window == L->applicationWindow && L->restoreHandler) L->restoreHandler();
}

void RaiseWithoutMoving(WindowId window) {
  if (auto* L = headless::LoopOrNull()) L->raised.push_back(window);
}

}  // namespace qlm::platform
