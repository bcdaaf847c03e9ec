#include "tools/devnode/chain_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace quillmere::devnode {
namespace {

constexpr std::string_view MAGIC = "QMDEVNODE1\n";
constexpr std::uint32_t MAX_FIELD = 1u << 20;

std::string sys_error(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

class Writer {
 public:
  void u8(std::uint8_t v) { out.push_back(v); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void raw(types::ByteView b) { out.insert(out.end(), b.begin(), b.end()); }
  void blob(types::ByteView b) {
    u32(static_cast<std::uint32_t>(b.size()));
    raw(b);
  }
  types::Bytes out;
};

class Reader {
 public:
  explicit Reader(types::ByteView in) : in_(in) {}
  bool done() const { return pos_ == in_.size(); }
  std::size_t pos() const { return pos_; }

  std::optional<std::uint64_t> uint(int bytes) {
    if (in_.size() - pos_ < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in_[pos_++]) << (8 * i);
    return v;
  }
  bool raw(std::span<std::uint8_t> dst) {
    if (in_.size() - pos_ < dst.size()) return false;
    if (dst.empty()) return true;
    std::memcpy(dst.data(), in_.data() + pos_, dst.size());
    pos_ += dst.size();
    return true;
  }
  bool blob(types::Bytes& dst) {
    auto n = uint(4);
    if (!n || *n > MAX_FIELD) return false;
    dst.resize(*n);
    return raw(dst);
  }

 private:
  types::ByteView in_;
  std::size_t pos_ = 0;
};

types::Bytes encode_block(const Block& b) {
  Writer w;
  w.u64(b.height);
  w.u64(b.timestamp);
  w.u32(static_cast<std::uint32_t>(b.outputs.size()));
  for (const auto& o : b.outputs) {
    w.u8(static_cast<std::uint8_t>(o.features));
    w.raw(o.commit);
    w.raw(o.ephemeral_pk);
    w.raw(o.output_pk);
    w.u8(o.view_tag);
    w.blob(o.range_proof);
    w.blob(o.payload);
    w.raw(o.sender_sig.r);
    w.raw(o.sender_sig.s);
  }
  w.u32(static_cast<std::uint32_t>(b.spent.size()));
  for (const auto& c : b.spent) w.raw(c);
  return std::move(w.out);
}

std::optional<Block> decode_block(Reader& r) {
  Block b;
  auto height = r.uint(8), timestamp = r.uint(8), n_out = r.uint(4);
  if (!height || !timestamp || !n_out) return std::nullopt;
  b.height = *height;
  b.timestamp = *timestamp;
  for (std::uint64_t i = 0; i < *n_out; ++i) {
    crypto::Output o;
    auto features = r.uint(1);
    if (!features || *features > 1) return std::nullopt;
    o.features = static_cast<crypto::Features>(*features);
    if (!r.raw(o.commit) || !r.raw(o.ephemeral_pk) || !r.raw(o.output_pk)) return std::nullopt;
    auto tag = r.uint(1);
    if (!tag) return std::nullopt;
    o.view_tag = static_cast<std::uint8_t>(*tag);
    if (!r.blob(o.range_proof) || !r.blob(o.payload) || !r.raw(o.sender_sig.r) || !r.raw(o.sender_sig.s))
      return std::nullopt;
    b.outputs.push_back(std::move(o));
  }
  auto n_spent = r.uint(4);
  if (!n_spent) return std::nullopt;
  for (std::uint64_t i = 0; i < *n_spent; ++i) {
    Bytes32 c{};
    if (!r.raw(c)) return std::nullopt;
    b.spent.push_back(c);
  }
  if (!r.done()) return std::nullopt;
  return b;
}

types::Result<types::Bytes, std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return types::Err{sys_error("cannot open", path)};
  types::Bytes data;
  std::uint8_t buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string e = sys_error("cannot read", path);
      ::close(fd);
      return types::Err{e};
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  return data;
}

types::Result<types::Unit, std::string> write_all(int fd, types::ByteView data, const std::string& path) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return types::Err{sys_error("cannot write", path)};
    done += static_cast<std::size_t>(n);
  }
  return types::Unit{};
}

types::Result<types::Unit, std::string> create_file(const std::string& path, const std::string& chain_id) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return types::Err{sys_error("cannot create", path)};
  Writer w;
  w.raw(types::as_bytes(MAGIC));
  w.blob(types::as_bytes(chain_id));
  auto r = write_all(fd, w.out, path);
  ::close(fd);
  return r;
}

}  // namespace

types::Result<Chain, std::string> open_chain_file(const std::string& path, const std::string& chain_id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return types::Err{sys_error("cannot open", path)};
    auto created = create_file(path, chain_id);
    if (!created) return types::Err{created.error()};
    return Chain(chain_id);
  }
  auto data = read_file(path);
  if (!data) return types::Err{data.error()};

  Reader r(*data);
  types::Bytes magic(MAGIC.size()), stored_id;
  if (!r.raw(magic) || magic != types::Bytes(MAGIC.begin(), MAGIC.end()) || !r.blob(stored_id))
    return types::Err{path + " is not a node data file"};
  if (std::string(stored_id.begin(), stored_id.end()) != chain_id)
    return types::Err{path + " holds the chain " + std::string(stored_id.begin(), stored_id.end()) +
                      ", not " + chain_id};

  Chain chain(chain_id);
  std::size_t good_end = r.pos();
  while (!r.done()) {
    auto len = r.uint(4);
    types::Bytes record;
    if (!len || *len > data->size() - r.pos()) break;  // cut short by a crash
    record.resize(*len);
    r.raw(record);
    Reader rr(record);
    auto block = decode_block(rr);
    if (!block || !chain.append(std::move(*block)))
      return types::Err{path + ": block " + std::to_string(chain.tip() + 1) + " is damaged"};
    good_end = r.pos();
  }
  if (good_end != data->size()) {
    if (::truncate(path.c_str(), static_cast<off_t>(good_end)) != 0)
      return types::Err{sys_error("cannot truncate", path)};
  }
  return chain;
}

types::Result<types::Unit, std::string> append_block(const std::string& path, const Chain& chain,
                                                     std::uint64_t height) {
  const types::Bytes body = encode_block(chain.blocks().at(height));
  Writer w;
  w.u32(static_cast<std::uint32_t>(body.size()));
  w.raw(body);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return types::Err{sys_error("cannot open", path)};
  auto r = write_all(fd, w.out, path);
  ::close(fd);
  return r;
}

}  // namespace quillmere::devnode
