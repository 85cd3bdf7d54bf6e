// Identifiers shared by the resource script and the code.
#pragma once

#define IDS_FILTER_TITLE 100
