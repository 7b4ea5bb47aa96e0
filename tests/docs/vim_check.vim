" Run by vim_syntax_test.sh: loads the ftdetect and syntax files from
" g:qlk_runtime, edits g:qlk_file, and writes to g:qlk_out the filetype and,
" for each line, the syntax group at its first non-blank character and at
" its first double quote and its second word. Any error message ends Vim
" with a failure.
set nocompatible
let &runtimepath = g:qlk_runtime . ',' . &runtimepath
filetype on
syntax on
let v:errmsg = ''
execute 'edit ' . fnameescape(g:qlk_file)
let s:out = ['filetype ' . &filetype]
function! s:Group(lnum, col) abort
  return a:col < 1 ? '-' : synIDattr(synID(a:lnum, a:col, 1), 'name')
endfunction
for s:lnum in range(1, line('$'))
  let s:text = getline(s:lnum)
  let s:first = match(s:text, '\S') + 1
  let s:quote = stridx(s:text, '"') + 1
  let s:second = matchend(s:text, '^\s*\S\+ \+') + 1
  call add(s:out, s:lnum . ' ' . s:Group(s:lnum, s:first) . ' ' . s:Group(s:lnum, s:second) . ' ' . s:Group(s:lnum, s:quote))
endfor
call writefile(s:out, g:qlk_out)
if v:errmsg !=# ''
  call writefile(['error ' . v:errmsg], g:qlk_out, 'a')
  cquit
endif
qall!
