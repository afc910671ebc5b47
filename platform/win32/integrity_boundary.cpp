#include "platform/win32/integrity_boundary.h"

#include <mutex>
#include <vector>

namespace tavori::win32 {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

LevelReading failure_reading() {
  return GetLastError() == ERROR_ACCESS_DENIED ? LevelReading::denied() : LevelReading::unknown();
}

LevelReading level_of_token(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  if (size < sizeof(TOKEN_MANDATORY_LABEL)) {
    return failure_reading();
  }
  // Whole DWORDs keep the label and its SID aligned.
  std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (!GetTokenInformation(token, TokenIntegrityLevel, buffer.data(),
                           static_cast<DWORD>(buffer.size() * sizeof(DWORD)), &size)) {
    return failure_reading();
  }
  const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
  const PSID sid = label->Label.Sid;
  const UCHAR count = *GetSidSubAuthorityCount(sid);
  if (count == 0) {
    return LevelReading::unknown();
  }
  return LevelReading::of(*GetSidSubAuthority(sid, count - 1));
}

// PROCESS_QUERY_LIMITED_INFORMATION and TOKEN_QUERY are all a level takes,
// and what Windows grants a program of a lower level where it grants anything.
LevelReading level_of_process(DWORD process_id) {
  const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (process.get() == nullptr) {
    return failure_reading();
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(process.get(), TOKEN_QUERY, &token)) {
    return failure_reading();
  }
  const Handle owned_token(token);
  return level_of_token(token);
}

class SystemBoundary final : public IntegrityBoundary {
 public:
  // Read once: a process's level is set when it starts, and every click asks.
  std::optional<IntegrityLevel> own_level() override {
    static const std::optional<IntegrityLevel> own = [] {
      const LevelReading reading = level_of_process(GetCurrentProcessId());
      return reading.outcome == LevelReading::Outcome::read
                 ? std::optional<IntegrityLevel>(reading.level)
                 : std::nullopt;
    }();
    return own;
  }

  LevelReading level_of_window(HWND window) override {
    DWORD process_id = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &process_id) == 0) {
      return LevelReading::unknown();
    }
    return level_of_process(process_id);
  }

  // The window's thread answers only when it runs its message loop: one
  // that is suspended or busy lets the wait run out.
  MessageFate send_null_message(HWND window, std::chrono::milliseconds patience) override {
    DWORD_PTR result = 0;
    SetLastError(ERROR_SUCCESS);
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            static_cast<UINT>(patience.count()), &result) != 0) {
      return MessageFate::answered;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? MessageFate::refused : MessageFate::unanswered;
  }
};

std::mutex boundary_mutex;
std::shared_ptr<IntegrityBoundary>& current_boundary() {
  static std::shared_ptr<IntegrityBoundary> boundary = system_integrity_boundary();
  return boundary;
}

}  // namespace

std::shared_ptr<IntegrityBoundary> system_integrity_boundary() {
  return std::make_shared<SystemBoundary>();
}

std::shared_ptr<IntegrityBoundary> integrity_boundary() {
  const std::lock_guard lock(boundary_mutex);
  return current_boundary();
}

void replace_integrity_boundary(std::shared_ptr<IntegrityBoundary> boundary) {
  const std::lock_guard lock(boundary_mutex);
  current_boundary() = std::move(boundary);
}

}  // namespace tavori::win32
