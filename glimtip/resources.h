// Resource numbers of the pictures built into Glimtip.
#pragma once

#define GLIMTIP_IMG_BACK 101   // arrow to the lower left
#define GLIMTIP_IMG_BACK2 102  // arrow to the upper left
#define GLIMTIP_IMG_CLOSE 103  // close button: normal, hot, pressed
