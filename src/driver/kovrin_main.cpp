// Placeholder entry point until the command driver lands.
int main() { return 1; }
