/*
 * Creates sessions, keeps the started ones in a list it owns, and deletes each once it is closed.
 * StartWinsock has to come first, because CreateSession returns null until then. Sessions still
 * listed at destruction are closed and deleted there.
 */
#include "network/Network_Manager.h"

#include <algorithm>

#include "core/Core_Memory.h"
#include "network/Network_Session.h"

namespace Network {

Hvx_Network_Manager::Hvx_Network_Manager() = default;

Hvx_Network_Manager::~Hvx_Network_Manager() {
  CloseAllSessions();
  started_ = false;
}

bool Hvx_Network_Manager::StartWinsock() {
  if (started_) return false;
  started_ = true;
  return true;
}

Hvx_Session* Hvx_Network_Manager::CreateSession(const char* name, const char* password, bool hasPassword,
                                                NetworkEventCallback callback, int threadPriority, bool threaded,
                                                std::uint32_t maxEventThreads, std::uint32_t idleSleepMs,
                                                std::uint32_t pollPeriodMs) {
  if (!started_) return nullptr;
  auto* session = HVX_NEW Hvx_Session;
  // Only a started session enters the list; one that fails is deleted here, so the caller has
  // nothing to release.
  if (!session->Start(name, password, hasPassword, callback, threadPriority, threaded, maxEventThreads, idleSleepMs,
                      pollPeriodMs)) {
    delete session;
    return nullptr;
  }
  sessions_.push_back(session);
  return session;
}

bool Hvx_Network_Manager::CloseSession(Hvx_Session* session) {
  auto found = std::find(sessions_.begin(), sessions_.end(), session);
  if (!session || found == sessions_.end()) return false;
  // When Close answers false the session stays listed and allocated, so its pointer remains valid
  // to the caller.
  if (!session->Close()) return false;
  sessions_.erase(found);
  delete session;
  return true;
}

void Hvx_Network_Manager::CloseAllSessions() {
  for (Hvx_Session* session : sessions_) {
    session->Close();
    delete session;
  }
  sessions_.clear();
}

}  // namespace Network
