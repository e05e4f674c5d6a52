#pragma once
// The global Record(...) the script tests give their scripts: each call
// appends one line to the test's journal, its arguments passed through
// tostring and joined by spaces.

#include <string>
#include <vector>

#include "halvex/script/Halvex_Script.h"

namespace HalvexTest {

inline int RecordToJournal(lua_State* state) {
  auto* journal = static_cast<std::vector<std::string>*>(lua_touserdata(state, lua_upvalueindex(1)));
  std::string line;
  for (int i = 1; i <= lua_gettop(state); ++i) {
    if (i > 1) line += ' ';
    lua_getglobal(state, "tostring");
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
    line += lua_tostring(state, -1);
    lua_pop(state, 1);
  }
  journal->push_back(line);
  return 0;
}

// Sets the state's global Record to append to the journal (which must
// outlive the state's use of it).
inline void InstallRecord(lua_State* state, std::vector<std::string>* journal) {
  lua_pushlightuserdata(state, journal);
  lua_pushcclosure(state, &RecordToJournal, 1);
  lua_setglobal(state, "Record");
}

}  // namespace HalvexTest
