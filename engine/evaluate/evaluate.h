#pragma once

// The room of evaluation at many points: an expression prepared once, then evaluated at one
// x or swept over blocks, exactly as the calculation would. This face is all others see.
#include "interval_evaluator.h"
#include "point_evaluator.h"
