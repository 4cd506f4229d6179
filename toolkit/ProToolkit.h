#pragma once

// The whole toolkit interface.

#include "ProTypes.h"
#include "ProArray.h"
#include "ProUtil.h"
#include "ProMessage.h"
#include "ProMenu.h"
#include "ProMdl.h"
#include "ProGeomitem.h"
#include "ProSelection.h"
#include "Pro2dEntdef.h"
#include "ProSection.h"
#include "ProElement.h"
#include "ProFeature.h"
#include "ProParameter.h"
#include "ProDisplay.h"
#include "ProToolkitLayer.h"
