#pragma once

namespace storage {

// Script-driver commands for saved data:
//   prefs                  {"prefs":{KEY:VALUE,...}} of the engine's preferences
//   store                  {"store":{KEY:{"type":TAG,"value":TEXT},...}} of the preferences file store
//   storeset KEY TAG VALUE one typed value into the store (TAG as in the file, e.g. System.Int32)
//   flush                  the store's Flush
//   save                   PlayerPrefAPI::Set
void RegisterScriptCommands();

} // namespace storage
