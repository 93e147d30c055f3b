// Resource numbers of the pictures built into Glimtip.
#pragma once

// At 100 %; the sets at 125, 150 and 200 % are numbered 10, 20 and 30 higher.
#define GLIMTIP_IMG_BACK 101   // arrow to the lower left
#define GLIMTIP_IMG_BACK2 102  // arrow to the upper left
#define GLIMTIP_IMG_CLOSE 103  // close button: normal, hot, pressed
#define GLIMTIP_SET_STEP 10
