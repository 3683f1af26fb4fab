function check_build_selvane (refmex)
  % build_selvane, as a user runs it at the Octave prompt, into a folder of
  % its own: the MEX-file it makes is the one called, with the help text
  % and the solvers beside it; all pass their self-tests, and the module
  % gives the same bits as the build refmex.
  d = tempname ();
  unwind_protect
    f = build_selvane (d);
    addpath (d);
    expect (strcmp (which ('selvane'), f) && exist (fullfile (d, 'selvane.m'), 'file') == 2, ...
            'build_selvane made %s; selvane resolves to %s', f, which ('selvane'));
    for fn = {'selvane', 'selvane_solve', 'selvane_toeplitz'}
      expect (strcmp (fileparts (which (fn{1})), d), '%s resolves to %s, not into %s', fn{1}, which (fn{1}), d);
      [n, nmax] = test (fn{1});
      expect (nmax > 0 && n == nmax, 'test %s on the built module: %d of %d passed', fn{1}, n, nmax);
    end
    same_results (refmex);
    rmpath (d);
  unwind_protect_cleanup
    if (exist (d, 'dir'))
      confirm_recursive_rmdir (false, 'local');
      rmdir (d, 's');
    end
  end_unwind_protect
end
