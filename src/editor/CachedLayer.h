#pragma once

#include "editor/LayerCache.h"

namespace skerrow::ui
{
using CachedLayer = LayerCache;
}
