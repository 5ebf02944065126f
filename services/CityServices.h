#pragma once
// Fills the main window's service registry with the city services of this folder.

void registerCityServices();
