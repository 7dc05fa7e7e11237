#include "high.h"

#include "low/inside.h"
#include "missing.h"
