// What the editor does at its start when its settings file (Core/AIConfig.ai) is missing or
// cannot be opened: its message box, then the values the records are made with, as every tab
// shows them. The one sentence every command says of it, without a closing full stop.
#pragma once

inline constexpr char kMissingSettingsSentence[] =
    "the editor shows \"File error! Using default settings now.\" and every level starts at 0: "
    "Dancing Off, Attack Delay 0 minutes, Tech Speed Average, Teching Handicap Off, every box "
    "unticked";
