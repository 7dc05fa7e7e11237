#pragma once

// The room of evaluation at many points: an expression prepared once into a program, then
// evaluated at one x or swept over blocks of them, exactly as the calculation would. This
// face is all that other rooms and folders see of it.
#include "interval_evaluator.h"
#include "point_evaluator.h"
