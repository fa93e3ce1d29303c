#pragma once
// The builders of the hosted page controls: the chart (kind 15), the map (kind 24) and the HTML
// page control (kind 26), with the page maker they are given.
#include "controls/HostedPage.h"
#include "panel/ControlBuilders.h"

// The builder of a hosted page control of the kind whose page comes from pages. The chart reads
// the grids that send it MT_REFRESH; the map opens its parameter window as a pop-up panel.
ControlBuilder HostedPageBuilder(int kind, HostedPageFactory pages);
