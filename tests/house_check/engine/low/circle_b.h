#pragma once

#include "circle_a.h"
