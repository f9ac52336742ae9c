// KaTeX with its stylesheet: imported only on first need, so both land in their own chunk.
import katex from 'katex';
import 'katex/dist/katex.min.css';

export default katex;
