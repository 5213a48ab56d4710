// Version string shown in both tools' banners.
#pragma once

extern const char Version[];
// Contact line printed under the version line of the banners.
extern const char Contact[];
