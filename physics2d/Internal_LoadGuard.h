#pragma once
// The object reader creates any registered class by name and runs its Load
// before the caller can check its kind. An object still being read has no
// counted reference yet, so a record of the wrong kind nested inside it
// could name it by id, take a reference and drop it again, deleting it
// half-read. The physics records nest in one shape only (engine > joint >
// body > force or integrator); a record that starts where its kind cannot
// stand fails at once, before it reads any object.

#include <cstdint>

#include "core/Core_File.h"

namespace Physics2D::Internal {

enum class Record : std::uint8_t { kEngine, kJoint, kBody };

class LoadGuard {
public:
  LoadGuard(Core::File& file, Record record) : record_(record) {
    State& s = Current();
    switch (record) {
      case Record::kEngine: allowed_ = s.engines == 0 && s.joints == 0 && s.bodies == 0; break;
      case Record::kJoint: allowed_ = s.joints == 0 && s.bodies == 0; break;
      case Record::kBody: allowed_ = s.bodies == 0; break;
    }
    if (!allowed_) {
      file.SetFailed();
      return;
    }
    Count(+1);
  }
  ~LoadGuard() {
    if (allowed_) Count(-1);
  }
  LoadGuard(const LoadGuard&) = delete;
  LoadGuard& operator=(const LoadGuard&) = delete;

  bool Allowed() const { return allowed_; }

private:
  struct State {
    int engines = 0;
    int joints = 0;
    int bodies = 0;
  };
  static State& Current() {
    static thread_local State state;
    return state;
  }
  void Count(int delta) {
    State& s = Current();
    switch (record_) {
      case Record::kEngine: s.engines += delta; break;
      case Record::kJoint: s.joints += delta; break;
      case Record::kBody: s.bodies += delta; break;
    }
  }

  Record record_;
  bool allowed_ = false;
};

}  // namespace Physics2D::Internal
