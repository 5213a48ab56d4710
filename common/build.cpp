// Version string shown in both tools' banners.
#include "build.h"

const char Version[] = "0.9.10 of $Date$";
const char Contact[] = "nodetools maintainers <nodetools@example.org>";
