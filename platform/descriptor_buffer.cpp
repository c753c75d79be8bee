// The buffering and error keeping of DescriptorBuffer, the same on every system; the one write
// to the descriptor (writeAll), the destructor and the error text are the system's own
// (stream_files.cpp, win32_stream_files.cpp).
#include "platform/stream_files.h"

#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

namespace acdir {

bool DescriptorBuffer::brokenPipe() const {
  return error_ == EPIPE;
}

bool DescriptorBuffer::flushBuffer() {
  const bool ok = writeAll(pending_.data(), pending_.size());
  pending_.clear();
  return ok;
}

int DescriptorBuffer::overflow(int c) {
  if (c == traits_type::eof()) return flushBuffer() ? 0 : traits_type::eof();
  const char ch = static_cast<char>(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0) return 0;
  constexpr std::size_t kBuffer = 1 << 16;
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.size() >= kBuffer && !flushBuffer()) return 0;
  return n;
}

int DescriptorBuffer::sync() {
  return flushBuffer() ? 0 : -1;
}

std::optional<std::string> writeFailure(std::ostream& out) {
  out.flush();
  if (auto* buffer = dynamic_cast<DescriptorBuffer*>(out.rdbuf()); buffer && buffer->error()) {
    return buffer->errorText();
  }
  if (!out) return std::string("write error");
  return std::nullopt;
}

bool wroteIntoBrokenPipe(std::ostream& out) {
  auto* buffer = dynamic_cast<DescriptorBuffer*>(out.rdbuf());
  return buffer != nullptr && buffer->brokenPipe();
}

}  // namespace acdir
