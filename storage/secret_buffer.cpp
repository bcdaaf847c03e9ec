#include "storage/secret_buffer.hpp"

#include <sodium.h>

#include <cstring>
#include <utility>

namespace quillmere::storage {

SecretBuffer::SecretBuffer(std::size_t size) {
  resize(size);
}

SecretBuffer::SecretBuffer(SecretBuffer&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& o) noexcept {
  if (this != &o) {
    release();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

SecretBuffer::~SecretBuffer() {
  release();
}

void SecretBuffer::resize(std::size_t new_size) {
  if (new_size == size_) return;
  auto* fresh = new_size == 0 ? nullptr : new std::uint8_t[new_size]();
  if (fresh != nullptr && size_ != 0) std::memcpy(fresh, data_, size_ < new_size ? size_ : new_size);
  release();
  data_ = fresh;
  size_ = new_size;
}

void SecretBuffer::release() {
  if (data_ != nullptr) {
    sodium_memzero(data_, size_);
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
}

}  // namespace quillmere::storage
