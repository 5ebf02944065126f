#pragma once
// The demo city's directory: categories, firms, advertising and real estate made up for the
// laid-out city.

#include "Directory.h"

namespace democity {

// The rubricator's tree, in tree order (every parent before its children).
std::vector<Category> buildCategories();
// Firms, categories, facts about buildings.
void buildDirectory(const City &city, Directory &dir);
// Agencies, offers and their photos.
void buildRealEstate(const City &city, Directory &dir);
// Advertising rows with their pictures, logos on the map, the articles and the help to compile.
void buildAdvertising(const City &city, Directory &dir);

} // namespace democity
