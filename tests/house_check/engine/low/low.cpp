#include "low.h"

#include "circle_a.h"
