// Linked with one layer's whole library and nothing it does not declare: that it links at all
// is the test.
int main() { return 0; }
