// Nothing of its own: the library under check comes whole into the
// program, so every symbol it uses must come from what it declares.
int main() { return 0; }
