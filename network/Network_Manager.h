#pragma once
// The network engine's root: starts the socket library once and owns the
// sessions it creates.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "network/Network_NetworkEvent.h"

namespace Network {

class Hvx_Session;

class Hvx_Network_Manager : public Core::Object {
public:
  Hvx_Network_Manager();
  ~Hvx_Network_Manager() override;
  Hvx_Network_Manager(const Hvx_Network_Manager&) = delete;
  Hvx_Network_Manager& operator=(const Hvx_Network_Manager&) = delete;

  // False when already started. Nothing needs starting on this system; the
  // flag keeps the "start once" contract.
  bool StartWinsock();
  bool IsStarted() const { return started_; }
  // Null before StartWinsock or when the session cannot start.
  Hvx_Session* CreateSession(const char* name, const char* password, bool hasPassword,
                             NetworkEventCallback callback, int threadPriority, bool threaded,
                             std::uint32_t maxEventThreads, std::uint32_t idleSleepMs, std::uint32_t pollPeriodMs);
  bool CloseSession(Hvx_Session* session);
  void CloseAllSessions();
  const std::vector<Hvx_Session*>& GetSessions() const { return sessions_; }

private:
  bool started_ = false;
  std::vector<Hvx_Session*> sessions_;
};

}  // namespace Network
