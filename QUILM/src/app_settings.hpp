#pragma once

// The two settings the app keeps in the user-defaults store (QSettings): the trusted node
// ("qm.node") and the hide-balances switch ("qm.hide"). Every read goes to the store, so an edit
// made anywhere applies to the next read; a key the store lacks reads as its default.
//
// A value of this type is a plain copy (the default node text); it is safe to read and write
// from any thread, since each access opens its own QSettings.

#include <string>

namespace quillmere::app {

class AppSettings {
 public:
  static constexpr const char* nodeKey = "qm.node";
  static constexpr const char* hideKey = "qm.hide";

  // `defaultNode`: what node() reads while the store holds no node.
  explicit AppSettings(std::string defaultNode) : defaultNode_(std::move(defaultNode)) {}

  std::string node() const;
  // Stored as typed: no trimming, no check (the library reports a bad node).
  void setNode(const std::string& node) const;
  bool hide() const;
  void setHide(bool hide) const;

 private:
  std::string defaultNode_;
};

}  // namespace quillmere::app
