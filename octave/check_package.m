function check_package (tarball, prefix, refmex)
  % Installs the package tarball into the package prefix, and nowhere else,
  % as a user would; checks that pkg load makes the installed MEX-file
  % callable with its help beside it, and the solvers with it, that pkg
  % test selvane passes there and runs the solvers' tests too,
  % that the installed module gives the same bits as the build refmex, and
  % that pkg uninstall removes it again.
  pkg ('prefix', prefix, prefix);
  pkg ('local_list', fullfile (prefix, 'octave_packages'));
  pkg ('install', tarball);
  pkg ('load', 'selvane');

  f = which ('selvane');
  [d, ~, ext] = fileparts (f);
  expect (strncmp (f, prefix, numel (prefix)) && strcmp (ext, '.mex'), ...
          'selvane resolves to %s, not to a MEX-file in %s', f, prefix);
  expect (exist (fullfile (d, 'selvane.m'), 'file') == 2, 'no help text beside %s', f);
  text = evalc ('help selvane');
  expect (! isempty (strfind (text, '[x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])')), ...
          'help selvane does not show the usage line:\n%s', text);

  for fn = {'selvane_solve', 'selvane_toeplitz'}
    g = which (fn{1});
    expect (strcmp (fileparts (g), d), '%s resolves to %s, not into %s', fn{1}, g, d);
  end

  out = evalc ('pkg test selvane');
  printf ('%s', out);
  pass = str2double (regexp (out, 'PASS\s+(\d+)', 'tokens', 'once'));
  fail = str2double (regexp (out, 'FAIL\s+(\d+)', 'tokens', 'once'));
  expect (isscalar (pass) && pass > 0 && fail == 0, 'pkg test selvane: %g passed, %g failed', pass, fail);
  for fn = {'selvane_solve', 'selvane_toeplitz'}
    expect (! isempty (strfind (out, [fn{1} '.m'])), 'pkg test selvane did not run the tests of %s', fn{1});
  end

  same_results (refmex);

  pkg ('unload', 'selvane');
  pkg ('uninstall', 'selvane');
  expect (isempty (pkg ('list', 'selvane')) && ! exist (d, 'dir'), 'pkg uninstall left %s', d);
  printf ('installed, tested and uninstalled %s in %s\n', tarball, prefix);
end
