// The drawing sequence of a Varkel picture.
#include "map_image.h"

#include "bitmap.h"
#include "layers.h"
#include "plot.h"
#include "walk.h"

// FindMinMax comes first because planning and drawing the walk read the NodePixels it sets; the
// static plan keeps its large tables off the stack.
void DrawMapImage(const std::optional<tStartPosition>& start) {
  FindMinMax();
  InitDebugBitmap();
  MarkMeredians();
  MarkAxis();
  if (!start) {
    PlotNodes();
    return;
  }
  static tWalkPlan plan;
  PlanConnectedNodes(start->x, start->y, plan);
  PlotNodes(plan.RedrawnSlots());
  PlotConnectedNodes(start->x, start->y, plan);
}
