#pragma once

#include <vector>

// One listed category: its key and its parent's key.
struct TNodoRubro {
    int id;
    int padre;
};

// Where each listed category goes in a tree: under the listed category whose
// key is its parent; at the top level when its parent is not listed, when it
// names itself, or when its parents lead round in a circle, so that every
// listed category can be reached. Answers, for each row, the position of its
// parent row (the first row with that key) or -1 for the top level.
std::vector<int> PadresEnArbol(const std::vector<TNodoRubro>& filas);
