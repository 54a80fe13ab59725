// The screens of the my-data menus in the sequencer's factory table.
#include "menus/frame/sequencer.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/viewing_menu.h"
#include "menus/mydata/records_menu.h"
#include "menus/mydata/profile_menu.h"

namespace gumo::menu::mydata {

// The caller receives a newly allocated menu through its base type; nothing here keeps a pointer
// to it.
MainMenuBaseTask* CreateViewingMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new ViewingMenu(sequencer, messagesA, messagesB);
}

// Ties the four screen ids to the functions that create them, then hands over the release and
// cursor reset functions as pointers, so their caller needs neither by name.
void RegisterMydataScreens() {
    RegisterMenuScreen(kScreenMydataMenu, CreateMydataMenuScreen);
    RegisterMenuScreen(kScreenMydataViewing, CreateViewingMenuScreen);
    RegisterMenuScreen(kScreenMydataRecords, CreateRecordsMenuScreen);
    RegisterMenuScreen(kScreenMydataPlayer, CreateProfileMenuScreen);
    MydataStateHooks hooks;
    hooks.release = &ReleaseMydataState;
    hooks.resetCursor = &ResetMydataCursorMemory;
    SetMydataStateHooks(hooks);
}

}  // namespace gumo::menu::mydata
