# Sourced by the benchmark scripts: `build` is the bench build, `book` the 1 GiB GB18030
# web novel (made once from the test set's prose), its bytes read once so that the page
# cache is warm for every side alike.
build=$PWD/build/bench
book=$build/web-novel-1g.gb18030.txt
python3 bench/web_novel_book.py "$book" 1024
cat "$book" > /dev/null
