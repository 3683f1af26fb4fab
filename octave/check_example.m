function check_example ()
  % The main job as scripts/example runs it, into a folder of its own: it
  % must finish (its two routes agreeing, its Toeplitz solves accurate),
  % write the three pictures as PNG files, and measure every family of the
  % accuracy table in selvane_toeplitz's help, so that each figure there is
  % one the demo prints.
  d = tempname ();
  mkdir (d);
  unwind_protect
    out = evalc ('selvane_example (d, 50000)');   % the Toeplitz rows past 50000 are the demo's, not the test's
    printf ('%s', out);
    for name = {'selvane-time.png', 'selvane-error.png', 'selvane-toeplitz.png'}
      f = fullfile (d, name{1});
      fid = fopen (f, 'r');
      expect (fid >= 0, '%s was not written', f);
      magic = fread (fid, 8, 'uint8')';
      fclose (fid);
      expect (isequal (magic, [137 80 78 71 13 10 26 10]), '%s is not a PNG file', f);
    end
    families = tablerows (evalc ('help selvane_toeplitz'));
    expect (numel (families) >= 5, 'the accuracy table of selvane_toeplitz''s help was not found');
    for i = 1:numel (families)
      row = ['^\s+' regexptranslate('escape', families{i}) '\s{2,}\S'];
      expect (! isempty (regexp (out, row, 'once', 'lineanchors')), ...
              'selvane_toeplitz''s help quotes "%s", which the demo does not measure', families{i});
    end
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, 'local');
    rmdir (d, 's');
  end_unwind_protect
end

function names = tablerows (text)
  % The names of the rows of the table whose header holds cond(T): the
  % lines below it that begin with a name and go on with figures.
  lines = strsplit (text, "\n");
  first = find (! cellfun (@isempty, strfind (lines, 'cond(T)')), 1);
  names = {};
  for i = first+1:numel (lines)
    t = regexp (lines{i}, '^\s+(\S.*?\S)\s{2,}[0-9.e+-]+\s+[0-9.]+e-[0-9]+', 'tokens', 'once');
    if (isempty (t))
      break;
    end
    names{end+1} = t{1};
  end
end
