#include "app/mgui2/mguiNavigateView.h"

mguiNavigateView viewer(1);
mguiNavigateView3D viewer3d(1);
