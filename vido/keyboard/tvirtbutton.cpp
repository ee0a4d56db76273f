#include "vido/keyboard/tvirtbutton.h"
