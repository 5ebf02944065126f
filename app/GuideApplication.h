#pragma once
// The program-wide look of the guide: names, window icon, font and font substitutions, message
// boxes for the messages nobody hooked. Set once, right after the application object is made.

void prepareGuideApplication();
