/*
 * Refuses to open the window and gives the reason as text.
 */
#include "platform/editor_window.h"

bool CanOpenEditorWindow() { return false; }

bool OpenEditorWindow(const std::string&, std::string& problem) {
  problem = "the AI Control window is a Windows program";
  return false;
}
