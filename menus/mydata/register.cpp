// The screens of the my-data menus in the sequencer's factory table.
#include "menus/frame/sequencer.h"
#include "menus/mydata/mydata_menu.h"

namespace gumo::menu::mydata {

void RegisterMydataScreens() { RegisterMenuScreen(kScreenMydataMenu, CreateMydataMenuScreen); }

}  // namespace gumo::menu::mydata
