/*
 * Defines the message base's virtual destructor outside the header.
 */
#include "halvex/net/Halvex_NetMessage.h"

namespace Halvex {

NetMessage::~NetMessage() = default;

}  // namespace Halvex
